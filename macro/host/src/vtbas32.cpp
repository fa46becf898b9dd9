// vtbas32.
