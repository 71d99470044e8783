#pragma once

namespace sealer {

// Message boxes as wide as their title needs: the toolkit sizes a message box
// by its text alone, and the window manager cuts a title wider than the box.

// Makes every message box shown from now on at least as wide as its title
// needs (the title's width in the box's font and room for the title bar's
// buttons). Call once the toolkit has started; later calls do nothing.
void FitMessageBoxesToTheirTitles();

// The width a window needs to show `titleWidth` pixels of title in its title bar.
int WidthForTitle(int titleWidth);

}  // namespace sealer
