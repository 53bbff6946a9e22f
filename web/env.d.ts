declare const __APP_VERSION__: string;
declare const __APP_BUILD__: string;
declare const __QM_TEST_HOOKS__: boolean;
