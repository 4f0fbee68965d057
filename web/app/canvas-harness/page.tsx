import Harness from "./Harness";

export const metadata = { title: "Canvas harness" };

// A bare canvas over a fixed document, for the browser tests of block editing.
export default function CanvasHarnessPage() {
  return <Harness />;
}
