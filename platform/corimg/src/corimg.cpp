// Image core.
