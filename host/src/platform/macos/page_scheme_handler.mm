#include "page_scheme_handler.hpp"

#include <string>

#include "ns_text.hpp"
#include "page_files/content_policy.hpp"
#include "page_files/page_files.hpp"

namespace petalune::macos {

NSURL* _Nullable page_url(std::string_view page) {
  NSString* name = ns_string(page);
  if (name == nil) {
    return nil;
  }
  return [NSURL URLWithString:[NSString stringWithFormat:@"%@://app/%@", kPageScheme, name]];
}

}  // namespace petalune::macos

@implementation PetalunePageSchemeHandler

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)task {
  using petalune::Result;
  using petalune::page_files::PageFile;
  NSURL* url = task.request.URL;
  const std::string path = url != nil ? petalune::macos::utf8(url.path) : std::string();
  Result<PageFile> file = petalune::page_files::load_page_file(path);
  NSString* mime_type = file ? petalune::macos::ns_string(file->mime_type) : nil;
  if (!file || url == nil || mime_type == nil) {
    [task didFailWithError:[NSError errorWithDomain:NSURLErrorDomain
                                               code:NSURLErrorFileDoesNotExist
                                           userInfo:nil]];
    return;
  }
  // The page's texts are UTF-8; saying so keeps the engine from guessing.
  NSString* content_type = file->mime_type.starts_with("text/")
                               ? [mime_type stringByAppendingString:@"; charset=utf-8"]
                               : mime_type;
  NSData* content = [NSData dataWithBytes:file->content.data() length:file->content.size()];
  // An HTTP response, because only that carries headers: the content policy
  // keeps the page off the network, as on every platform.
  NSString* policy_header = petalune::macos::ns_string(petalune::page_files::kContentPolicyHeader);
  NSString* policy = petalune::macos::ns_string(petalune::page_files::kContentPolicy);
  NSHTTPURLResponse* response = nil;
  if (policy_header != nil && policy != nil) {
    NSDictionary* headers = @{
      @"Content-Type" : content_type,
      @"Content-Length" :
          [NSString stringWithFormat:@"%lu", static_cast<unsigned long>(content.length)],
      policy_header : policy,
    };
    response = [[NSHTTPURLResponse alloc] initWithURL:url
                                           statusCode:200
                                          HTTPVersion:@"HTTP/1.1"
                                         headerFields:headers];
  }
  if (response == nil) {
    [task didFailWithError:[NSError errorWithDomain:NSURLErrorDomain
                                               code:NSURLErrorBadServerResponse
                                           userInfo:nil]];
    return;
  }
  // The whole answer is given here, before this method returns, so WebKit
  // can never have stopped the task in between.
  [task didReceiveResponse:response];
  [task didReceiveData:content];
  [task didFinish];
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)task {
  // Nothing to cancel: every task is finished inside startURLSchemeTask.
}

@end
