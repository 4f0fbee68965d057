// The browser tests never draw diagrams; this keeps the harness bundle small.
export default {
  initialize() {},
  async parse() {
    throw new Error("diagrams are not drawn in the browser tests");
  },
  async render(): Promise<{ svg: string }> {
    throw new Error("diagrams are not drawn in the browser tests");
  },
};
