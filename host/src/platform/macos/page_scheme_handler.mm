#include "page_scheme_handler.hpp"

#include <string>

#include "ns_text.hpp"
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
  NSString* encoding = file->mime_type.starts_with("text/") ? @"utf-8" : nil;
  NSData* content = [NSData dataWithBytes:file->content.data() length:file->content.size()];
  NSURLResponse* response =
      [[NSURLResponse alloc] initWithURL:url
                                MIMEType:mime_type
                   expectedContentLength:static_cast<NSInteger>(content.length)
                        textEncodingName:encoding];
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
