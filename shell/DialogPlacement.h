#pragma once

class QWidget;

// Gives the dialog a client area of width x height and centres it on the monitor of the
// newest editor window when one is open, else on the panel's.
void PlaceDialog(QWidget *form, int width, int height);
