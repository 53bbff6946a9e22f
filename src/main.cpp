// Quillmar desktop host: entry point. The shell layer does the work.
#include "shell/shell_gtk.h"

int main(int argc, char** argv) { return qm::shell::run_app(argc, argv); }
