#include "page_files/page_files.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace petalune::page_files {
namespace {

std::vector<unsigned char> compress(const std::string& text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                                    text.size(), reinterpret_cast<const std::uint8_t*>(text.data()),
                                    &size, out.data()));
  out.resize(size);
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// index.html is served as written; aruvel.js as the build joined its parts.
TEST(EmbeddedPageFiles, ServeTheBuiltPageByteForByteWithItsType) {
  struct Case {
    const char* key;
    std::string file;
    const char* mime;
  };
  for (const Case& c :
       {Case{"/index.html", std::string(PETALUNE_PAGE_DIR) + "/index.html", "text/html"},
        Case{"/aruvel.js", std::string(PETALUNE_SERVED_PAGE_DIR) + "/aruvel.js",
             "text/javascript"}}) {
    Result<PageFile> served = load_page_file(c.key);
    ASSERT_TRUE(served) << c.key << ": " << served.error().message;
    EXPECT_EQ(served->mime_type, c.mime);
    const std::string expected = read_file(c.file);
    ASSERT_FALSE(expected.empty()) << c.file;
    EXPECT_EQ(served->content, expected) << c.key;
  }
}

TEST(EmbeddedPageFiles, AnythingElseIsNotFound) {
  for (const char* path : {"/", "", "index.html", "/INDEX.HTML", "/index.html?x=1",
                           "/../index.html", "/src/index.html", "/settings.json", "/aruvel.js/"}) {
    Result<PageFile> served = load_page_file(path);
    ASSERT_FALSE(served) << path;
    EXPECT_NE(served.error().message.find("not found"), std::string::npos) << path;
  }
}

TEST(BrotliDecoding, RejectsDamagedStreamsAndWrongSizes) {
  const std::string text(5000, 'x');
  const std::vector<unsigned char> good = compress(text + "petals");
  const std::size_t size = text.size() + 6;

  Result<std::string> decoded = decode_brotli(good, size);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, text + "petals");

  std::vector<unsigned char> truncated(good.begin(), good.end() - 3);
  std::vector<unsigned char> garbage = {0x12, 0x34, 0x56, 0x78, 0x9a};
  EXPECT_FALSE(decode_brotli(truncated, size));
  EXPECT_FALSE(decode_brotli(garbage, size));
  EXPECT_FALSE(decode_brotli(good, size - 1));  // longer than the table says
  EXPECT_FALSE(decode_brotli(good, size + 1));  // shorter than the table says
}

TEST(BrotliDecoding, AnEmptyFileRoundTrips) {
  Result<std::string> decoded = decode_brotli(compress(""), 0);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, "");
}

TEST(PageFileLookup, ReportsADamagedEntryUnderItsPath) {
  const std::vector<unsigned char> garbage = {1, 2, 3};
  const EmbeddedFile table[] = {{"/index.html", garbage, 10}};
  Result<PageFile> served = load_page_file(table, "/index.html");
  ASSERT_FALSE(served);
  EXPECT_NE(served.error().message.find("/index.html"), std::string::npos);
}

}  // namespace
}  // namespace petalune::page_files
