// Imported by worker.mjs: proves module imports inside a module worker.
export const double = (n) => n * 2;
