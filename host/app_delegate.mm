#import <AppKit/AppKit.h>

#include "app_delegate.h"

// Qt installs and owns NSApp's delegate, so ours cannot replace it; its
// answers are given through Qt: terminating after the last window closed is
// QApplication's quitOnLastWindowClosed (set in main()). Secure restorable
// state is left to Qt's delegate; nothing is restored by this program.
void installAppDelegate() {}
