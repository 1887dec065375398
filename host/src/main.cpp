// Petalune: the program runs the core on its platform's desktop shell, one
// copy per user (process/launch.hpp).
#include "core/run.hpp"
#include "process/launch.hpp"

#if defined(__APPLE__)
#include "macos_shell.hpp"

// WebKit reports a dead web-content process to its delegate, which reloads
// the page; nothing there takes the host down, so no parent watches over it.
int main(int argc, char** argv) {
  petalune::process::launch(
      argc, argv,
      [](const petalune::process::ThisCopy& copy) {
        petalune::run(petalune::macos::build_macos_shell, copy.actions);
      },
      petalune::process::Supervision::none);
}

#else
#include "gtk_shell.hpp"

// An overlay process that a small parent restarts after a crash: WebKitGTK
// ends the host when a web process dies while it is still starting.
int main(int argc, char** argv) {
  petalune::process::launch(argc, argv, [](const petalune::process::ThisCopy& copy) {
    petalune::run(
        [&copy](const petalune::AppConfig& config) {
          return petalune::gtk::build_gtk_shell(config, copy.private_folder);
        },
        copy.actions);
  });
}
#endif
