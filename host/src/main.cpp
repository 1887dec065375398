// Petalune: the program runs the core on its platform's desktop shell.
#include "core/run.hpp"

#if defined(__APPLE__)
#include "macos_shell.hpp"

// WebKit reports a dead web-content process to its delegate, which reloads
// the page; nothing there takes the host down, so no parent watches over it.
int main() {
  petalune::run(petalune::macos::build_macos_shell);
}

#else
#include "gtk_shell.hpp"
#include "process/launch.hpp"

// One copy per user, in an overlay process that a small parent restarts
// after a crash: WebKitGTK ends the host when a web process dies while it
// is still starting.
int main(int argc, char** argv) {
  petalune::process::launch(argc, argv, [](const petalune::ActionSource& actions) {
    petalune::run(petalune::gtk::build_gtk_shell, actions);
  });
}
#endif
