#pragma once
// What a screen reader sees of a PoemView: a text (the poem's lines) whose characters
// carry their reading and code as text attributes, and one child per cell named by the
// character and its reading ("月 yuè") and described by its code.
namespace verso {

class PoemView;

// Registers the accessibility factory for PoemView (once per process).
void installPoemViewAccessibility();
// The view's cells changed: children are rebuilt on the next query.
void poemViewContentChanged(PoemView *view);
// The keyboard moved to a cell: the reader follows the text cursor.
void poemViewFocusMoved(PoemView *view, int cell);

} // namespace verso
