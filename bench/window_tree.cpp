// One snapshot of the window tree as a process of its own beside `xwininfo -root -tree`
// (window_overlay_compare.sh). Built from the tree's sources without Qt: the running program
// takes the snapshot when the window overlay opens, long after the toolkit has loaded, so
// the toolkit's start is not the snapshot's.
//   window_tree       exit status 0 when the tree was read
#include "platform/x11/WindowTree.h"

int main()
{
    x11::TWindowTree tree;
    return tree.Build() ? 0 : 1;
}
