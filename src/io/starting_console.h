#pragma once
// Text a window program prints before any window (its help, its version, a usage error) reaches
// the console it was typed in. Windows gives a window program no console and no standard
// streams of its own: one started from a command prompt prints nothing unless its output is
// redirected. Elsewhere the standard streams are already those of the terminal.

namespace vormel {

// On Windows: standard output and error that lead nowhere are connected to the console of the
// program that started this one, if it has one, in binary mode as PrepareStandardStreams leaves
// the others (so the text is the same bytes as on every other system). Call before that, which
// fills missing streams with the null device.
// Call only before printing such text, never for the window: a program attached to a console
// is ended with it when that console is closed.
void UseTheStartingConsole();

}  // namespace vormel
