import { GUIDE_TITLE, guideMetadata } from "@/site/metadata";

export const metadata = guideMetadata();

export default function Guide() {
  return (
    <main>
      <h1>{GUIDE_TITLE}</h1>
    </main>
  );
}
