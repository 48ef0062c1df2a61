// Composition root: wires the workspace screen to the report export.
export function App() {
  return <div className="workspace" />;
}
