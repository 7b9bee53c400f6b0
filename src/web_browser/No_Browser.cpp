// A build without Qt WebEngine: there is no embedded browser.
#include "web_browser/Embedded_Browser.h"

bool EmbeddedBrowserAvailable() { return false; }

std::unique_ptr<IBrowser> CreateEmbeddedBrowser(QWidget*) { return nullptr; }
