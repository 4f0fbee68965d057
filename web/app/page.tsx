import { landingMetadata } from "@/site/metadata";
import { siteConfig } from "@/site/config";

export const metadata = landingMetadata();

// A plain landing page until the site's own page lands.
export default function Landing() {
  return (
    <main>
      <h1>{siteConfig.name}</h1>
      <p>{siteConfig.description}</p>
      <a href="/app">Open the app</a>
    </main>
  );
}
