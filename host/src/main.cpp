// Petalune: the Linux program runs the core on the GTK desktop shell.
#include "core/startup.hpp"
#include "gtk_shell.hpp"

int main() {
  petalune::run(petalune::gtk::build_gtk_shell);
}
