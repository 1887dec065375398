#include "about_dialog.hpp"

#include <gtk/gtk.h>

#include "gsignal.hpp"

namespace petalune::gtk {
namespace {

void close_dialog(GtkDialog* dialog, gint, gpointer) {
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

Status show_about_dialog(const AboutBox& box) {
  std::string message;
  for (std::size_t i = 0; i < box.message_lines.size(); ++i) {
    message += (i == 0 ? "" : "\n") + box.message_lines[i];
  }
  // Not modal and with no parent: the menu stays usable while it is open.
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, static_cast<GtkDialogFlags>(0), GTK_MESSAGE_OTHER,
                             GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), box.title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), box.button.c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  connect(dialog, "response", &close_dialog, nullptr);
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
  return success();
}

}  // namespace petalune::gtk
