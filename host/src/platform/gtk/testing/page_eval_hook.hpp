// Test builds only: a session-bus service "com.petalune.TestHook" whose
// method Evaluate(expression) evaluates a JavaScript expression in the
// overlay page, awaits it when it is a promise, and answers with the result
// as JSON text; HideAndShowOverlay() hides the overlay window and shows it
// again at once. It lets end-to-end tests read the page's state; the shipped
// program has no such door.
#pragma once

#include <webkit2/webkit2.h>

namespace petalune::gtk::testing {

void install_page_eval_hook(WebKitWebView* view);

}  // namespace petalune::gtk::testing
