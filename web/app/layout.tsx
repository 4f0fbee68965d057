import type { ReactNode } from "react";

export const metadata = {
  title: "Tolvane",
  description: "Read and edit Markdown drafts as clean documents.",
};

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    <html lang="en" suppressHydrationWarning>
      <body>{children}</body>
    </html>
  );
}
