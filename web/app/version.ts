// Application version and build stamp, from the one version source shared with the host.
export const APP_VERSION: string = __APP_VERSION__;
export const APP_BUILD: string = __APP_BUILD__;
