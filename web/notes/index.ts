// Notes, export and sharing: the public surface of the notes feature.
export * from "./share";
