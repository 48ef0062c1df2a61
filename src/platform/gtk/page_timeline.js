// Test builds with start-up marks only: the page's side of the start-up
// timeline, collected in a script world of its own, so the document itself
// runs unchanged. The promise settles once the workspace has been drawn, with
// one "<epoch ms>\t<step>" line per step.
globalThis.pageTimeline = new Promise((resolve) => {
  const steps = [];
  const mark = (step, at) => steps.push(`${performance.timeOrigin + at}\t${step}`);
  const finish = () => {
    const [navigation] = performance.getEntriesByType('navigation');
    if (navigation) {
      mark('page: start document received', navigation.responseEnd);
      mark('page: DOM parsed', navigation.domInteractive);
      mark('page: main script evaluated (DOMContentLoaded)', navigation.domContentLoadedEventStart);
      mark('page: load event', navigation.loadEventStart);
    }
    for (const paint of performance.getEntriesByType('paint')) mark(`page: ${paint.name}`, paint.startTime);
    resolve(steps.join('\n'));
  };
  const watch = new MutationObserver(() => {
    if (!document.getElementById('root')?.firstChild) return;
    watch.disconnect();
    mark('page: #root filled', performance.now());
    requestAnimationFrame(() => {
      mark('page: first frame with #root begins', performance.now());
      // A task queued from the frame callback runs once that frame is drawn;
      // the paint entry may follow a little later.
      setTimeout(() => {
        mark('page: first frame with #root drawn', performance.now());
        setTimeout(finish, 300);
      }, 0);
    });
  });
  watch.observe(document, {childList: true, subtree: true});
});
