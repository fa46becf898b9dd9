// Numeric edit control.
