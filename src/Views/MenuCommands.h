#pragma once

class ContentView;

// The menu bar of the main window, with the program's own localized commands: the application
// menu ("Pagora"), Edit, View, Window and Help. Texts are looked up once, in the language of
// this run; the status bar item is re-titled whenever the setting changes.
namespace MenuCommands {

void install(ContentView &window);

} // namespace MenuCommands
