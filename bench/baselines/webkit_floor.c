/* The floor for this engine: a GTK 3 window holding one WebKitGTK 4.1 web view that shows one
 * static page, with nothing else around it. It reports its first paint the way the launcher's
 * interface does, as a console line on standard output, and stays open until it is ended.
 * TARNWICK_COMPOSITING=off paints without GL compositing, as the launcher does on software GL,
 * so both are measured in the same mode. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string.h>

static const char kPage[] =
    "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Floor</title>"
    "<style>html,body{margin:0;height:100%;background:#020202;color:#eee;font:16px sans-serif}"
    "main{display:grid;place-items:center;height:100%}</style></head>"
    "<body><main><form><h1>Connexion</h1><p><input type=\"email\" placeholder=\"Adresse email\"></p>"
    "<p><input type=\"password\" placeholder=\"Mot de passe\"></p><button>Connexion</button></form></main>"
    "<script>requestAnimationFrame(()=>requestAnimationFrame(()=>console.info("
    "'tarnwick: first screen painted: floor at '+Math.round(performance.now())+' ms')))</script>"
    "</body></html>";

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  const char* compositing = g_getenv("TARNWICK_COMPOSITING");
  if (compositing && strcmp(compositing, "off") == 0)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* view = webkit_web_view_new_with_settings(settings);
  g_object_unref(settings);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "http://127.0.0.1/");
  gtk_main();
  return 0;
}
