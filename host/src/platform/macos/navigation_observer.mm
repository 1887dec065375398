#include "navigation_observer.hpp"

@implementation PetaluneNavigationObserver {
  std::weak_ptr<petalune::bridge::PageMailbox> _mailbox;
  NSURL* _pageURL;
}

- (instancetype)initWithMailbox:(std::weak_ptr<petalune::bridge::PageMailbox>)mailbox
                        pageURL:(NSURL*)pageURL {
  self = [super init];
  if (self != nil) {
    _mailbox = std::move(mailbox);
    _pageURL = pageURL;
  }
  return self;
}

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)action
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  // The overlay only ever shows its own page: no navigation elsewhere.
  NSURL* target = action.request.URL;
  const bool own_page =
      target != nil && [target.absoluteString isEqualToString:_pageURL.absoluteString];
  decisionHandler(own_page ? WKNavigationActionPolicyAllow : WKNavigationActionPolicyCancel);
}

- (void)webView:(WKWebView*)webView
    didStartProvisionalNavigation:(null_unspecified WKNavigation*)navigation {
  if (auto mailbox = _mailbox.lock()) {
    mailbox->load_started();
  }
}

- (void)webView:(WKWebView*)webView didFinishNavigation:(null_unspecified WKNavigation*)navigation {
  if (auto mailbox = _mailbox.lock()) {
    mailbox->load_finished();
  }
}

// A failed load ends the load all the same (as WebKitGTK reports it):
// events then go to whatever the view shows instead of waiting for a page
// that will never finish.
- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(null_unspecified WKNavigation*)navigation
                       withError:(NSError*)error {
  if (auto mailbox = _mailbox.lock()) {
    mailbox->load_finished();
  }
}

- (void)webView:(WKWebView*)webView
    didFailNavigation:(null_unspecified WKNavigation*)navigation
            withError:(NSError*)error {
  if (auto mailbox = _mailbox.lock()) {
    mailbox->load_finished();
  }
}

- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
  // The mailbox reloads the page (with growing pauses if this repeats) and
  // sends the current state again once it has loaded.
  if (auto mailbox = _mailbox.lock()) {
    mailbox->web_process_terminated();
  }
}

@end
