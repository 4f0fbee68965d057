import { notFoundMetadata } from "@/site/metadata";

export const metadata = notFoundMetadata();

export default function NotFound() {
  return (
    <main>
      <h1>Page not found</h1>
      <a href="/">Back to the start</a>
    </main>
  );
}
