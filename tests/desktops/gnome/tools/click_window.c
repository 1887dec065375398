// A window that reports what the pointer does to it, for the GNOME session
// tests: GTK 3, so GDK_BACKEND picks a native Wayland window or an X one.
//   click-window TITLE [fullscreen|maximized|above]
// Prints "mapped" once shown (and maximized, when asked) and "press X Y"
// (window coordinates) for every button press. Filled with one flat colour, so that a screenshot tells its
// pixels from the overlay's.
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static gboolean on_press(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  (void)widget;
  (void)data;
  // GTK follows a second press at the same place within the double-click
  // time with a synthesized double-press event: one click, not two.
  if (event->type == GDK_BUTTON_PRESS) printf("press %.0f %.0f\n", event->x, event->y);
  return TRUE;
}

static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  (void)widget;
  (void)data;
  cairo_set_source_rgb(cr, 0.1, 0.3, 0.9);
  cairo_paint(cr);
  return TRUE;
}

static gboolean wants_maximized;

static gboolean on_map(GtkWidget* widget, GdkEvent* event, gpointer data) {
  (void)event;
  (void)data;
  if (!wants_maximized) {
    printf("mapped\n");
  } else {
    // Asked again once shown: mutter 48 on X11 drops the request made
    // before the window was mapped.
    gtk_window_maximize(GTK_WINDOW(widget));
  }
  return FALSE;
}

static gboolean on_state(GtkWidget* widget, GdkEventWindowState* event, gpointer data) {
  (void)widget;
  (void)data;
  if (wants_maximized && (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) &&
      (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED)) {
    printf("mapped\n");
  }
  return FALSE;
}

int main(int argc, char** argv) {
  setvbuf(stdout, NULL, _IOLBF, 0);
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argc > 1 ? argv[1] : "click-window");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(window, "button-press-event", G_CALLBACK(on_press), NULL);
  g_signal_connect(window, "draw", G_CALLBACK(on_draw), NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  const char* how = argc > 2 ? argv[2] : "";
  if (strcmp(how, "fullscreen") == 0) {
    gtk_window_fullscreen(GTK_WINDOW(window));
  } else if (strcmp(how, "maximized") == 0) {
    wants_maximized = TRUE;
    gtk_window_maximize(GTK_WINDOW(window));
  } else if (strcmp(how, "above") == 0) {
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  }
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
