// Feedback kept on this device, the feature vote and the diagnostics export, with their dialog (which loads
// with its first opening).
import { lazy } from "react";

export {
  addFeedback,
  buildIssueTemplate,
  exportDiagnostics,
  exportFeedback,
  getAppVersion,
  listFeedback,
  removeFeedback,
  setAppVersion,
  systemName,
  type FeedbackInput,
  type FeedbackKind,
  type FeedbackRecord,
} from "./feedback";
export { listProposals, sortProposals, voteProposal, type Proposal } from "./proposals";
export const FeedbackDialog = lazy(() => import("./FeedbackDialog").then((m) => ({ default: m.FeedbackDialog })));
