// The program as the end-to-end tests run it: the product plus a test hook
// that lets the tests read the page's state over the session bus, and
// PETALUNE_TEST_DRAWING_PATH ("composited", "single-buffered",
// "non-composited") to draw through another path than the one chosen for
// the engine, for the tests and benchmarks that compare them.
#include <cstdlib>

#include "core/run.hpp"
#include "gtk_shell.hpp"
#include "process/launch.hpp"
#include "testing/page_eval_hook.hpp"

int main(int argc, char** argv) {
  petalune::process::launch(argc, argv, [](const petalune::process::ThisCopy& copy) {
    petalune::run(
        [&copy](const petalune::AppConfig& config)
            -> petalune::Result<std::unique_ptr<petalune::Shell>> {
          auto shell = petalune::gtk::open_gtk_shell(config, copy.private_folder);
          if (!shell) {
            return shell.error();
          }
          (*shell)->set_web_view_observer(petalune::gtk::testing::install_page_eval_hook);
          if (const char* name = std::getenv("PETALUNE_TEST_DRAWING_PATH")) {
            auto path = petalune::gtk::drawing_path_named(name);
            if (!path) {
              return petalune::Error{std::string("unknown drawing path ") + name};
            }
            (*shell)->set_drawing_path(*path);
          }
          return std::unique_ptr<petalune::Shell>(std::move(shell).value());
        },
        copy.actions);
  });
}
