// Petalune: the program runs the core on its platform's desktop shell.
#include "core/startup.hpp"
#if defined(__APPLE__)
#include "macos_shell.hpp"
#else
#include "gtk_shell.hpp"
#endif

int main() {
#if defined(__APPLE__)
  petalune::run(petalune::macos::build_macos_shell);
#else
  petalune::run(petalune::gtk::build_gtk_shell);
#endif
}
