// Quillmar desktop host: entry point. The shell layer does the work.
#include "shell/app_gtk.h"

int main(int argc, char** argv) { return qm::shell::run_app(argc, argv); }
