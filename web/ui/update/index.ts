export { VersionBadge } from "./VersionBadge";
export { UpdateToasts } from "./UpdateToasts";
export { useUpdateState } from "./useUpdateState";
export { startUpdate } from "./startUpdate";
export { UpdateSourceBlock } from "./UpdateSourceBlock";
