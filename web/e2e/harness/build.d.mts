export declare const harnessFile: string;
export declare function buildHarness(): Promise<string>;
