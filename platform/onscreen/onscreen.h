#pragma once

class QWidget;

// Call once a top-level window placed by move() is shown: its frame, title
// bar included, is kept within the primary screen's available area, moved
// left where it runs off the right edge (never past the left one) and made
// shorter where it runs off the bottom. The frame is the window manager's:
// on Windows it is known as soon as the window is shown, under X11 only once
// the manager has framed it, so the fit may come a moment later. A window
// that never gets a frame (no window manager) is left as placed.
void keepOnScreen(QWidget *window);
