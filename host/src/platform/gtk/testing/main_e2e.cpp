// The program as the end-to-end tests run it: the product plus a test hook
// that lets the tests read the page's state over the session bus.
#include "core/run.hpp"
#include "gtk_shell.hpp"
#include "process/launch.hpp"
#include "testing/page_eval_hook.hpp"

int main(int argc, char** argv) {
  petalune::process::launch(argc, argv, [](const petalune::ActionSource& actions) {
    petalune::run(
        [](const petalune::AppConfig& config)
            -> petalune::Result<std::unique_ptr<petalune::Shell>> {
          auto shell = petalune::gtk::open_gtk_shell(config);
          if (!shell) {
            return shell.error();
          }
          (*shell)->set_web_view_observer(petalune::gtk::testing::install_page_eval_hook);
          return std::unique_ptr<petalune::Shell>(std::move(shell).value());
        },
        actions);
  });
}
