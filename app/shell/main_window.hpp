#pragma once
// The one window, "main", holding the web view that shows the backend's page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/app_context.hpp"
#include "shell/gobject_ptr.hpp"

namespace corvane::shell {

class MainWindow {
public:
    // With automation on, a WebDriver session may take over the view (WebKitWebDriver).
    MainWindow(const AppContext& context, bool automation);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    void show();
    void load(std::string_view url);

private:
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);

    const AppConfig& config_;
    GObjectPtr<WebKitWebContext> web_context_;
    GtkWidget* window_ = nullptr;    // a toplevel: GTK owns it until it is destroyed
    WebKitWebView* view_ = nullptr;  // owned by the window
};

}  // namespace corvane::shell
