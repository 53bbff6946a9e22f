#pragma once
namespace qm::shell {
// Runs the whole desktop application; returns the process exit code.
int run_app(int argc, char** argv);
}
