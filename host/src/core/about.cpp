#include "core/about.hpp"

namespace petalune {

AboutBox about_box() {
  return AboutBox{
      .title = "Petalune",
      .message_lines =
          {
              "Petalune",
              "",
              "Quennor - Thimbrel",
              "AIで遊ぶ、小さなデスクトップ演出アプリです。",
              "",
              "未署名配布版のため、環境によって起動に追加操作が必要な場合があります。",
          },
      .button = "OK",
  };
}

}  // namespace petalune
