# The bookstore and the statistics in the desktop window, against a loopback catalogue.
qm_gui_test(gui_discover discover.test.mjs)
