#include "page_scheme.hpp"

#include <gio/gio.h>

#include "page_files/content_policy.hpp"
#include "page_files/page_files.hpp"

namespace petalune::gtk {
namespace {

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  Result<page_files::PageFile> file = page_files::load_page_file(path != nullptr ? path : "");
  if (!file) {
    GError* error =
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, file.error().message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto size = static_cast<gint64>(file->content.size());
  auto* content = new std::string(std::move(file->content));
  GBytes* bytes = g_bytes_new_with_free_func(
      content->data(), content->size(),
      [](gpointer data) { delete static_cast<std::string*>(data); }, content);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  // The page's texts are UTF-8; saying so keeps the engine from guessing.
  const std::string content_type =
      file->mime_type.starts_with("text/") ? file->mime_type + "; charset=utf-8" : file->mime_type;
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  // The policy travels as a response header, as it would from a web server.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, std::string(page_files::kContentPolicyHeader).c_str(),
                              std::string(page_files::kContentPolicy).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

std::string page_uri(std::string_view page) {
  return std::string(kPageScheme) + "://app/" + std::string(page);
}

void register_page_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kPageScheme, serve, nullptr, nullptr);
}

}  // namespace petalune::gtk
