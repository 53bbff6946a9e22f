// Test builds only: what end-to-end tests read of the page's records. `__QM_TEST_HOOKS__` is false in every
// other build, and the whole module is dropped.
import { openCreatorWorkspace } from "../creator/workspace/state";
import { repo } from "../store";

export function installTestHooks(): void {
  if (!__QM_TEST_HOOKS__) return;
  const w = window as unknown as { __qmTest?: Record<string, unknown> };
  w.__qmTest ??= {};
  w.__qmTest.sessions = () => repo.listReadingSessions().map((s) => ({ ...s }));
  // records a test lays down before it opens a view (books without files, progress, sessions, marks)
  w.__qmTest.repo = repo;
  // what the study tools call to open the creator workspace, reachable while the reader is shown
  w.__qmTest.openCreatorWorkspace = openCreatorWorkspace;
}
