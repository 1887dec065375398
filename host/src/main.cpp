// Petalune: the Linux program runs the core on the GTK desktop shell, one
// copy per user, in an overlay process that a small parent restarts after
// a crash.
#include "core/startup.hpp"
#include "gtk_shell.hpp"
#include "process/launch.hpp"

int main(int, char** argv) {
  petalune::process::launch(argv, [] { petalune::run(petalune::gtk::build_gtk_shell); });
}
