#pragma once

// macOS only: the application delegate's answers.
void installAppDelegate();
