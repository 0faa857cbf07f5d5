// For the client's benchmarks: with "report" in its address, a page tells its server once a
// second, as /game/report.txt?frames=N&ms=T&size=WxH&focus=0|1, how many frames it has drawn
// (where it counts them in window.game), when on its own clock, at what size, and whether it
// has the keyboard's focus. Nothing without it.
(() => {
  if (!new URLSearchParams(location.search).has('report'))
    return;
  setInterval(() => {
    const frames = window.game ? window.game.frames : 0;
    fetch(`/game/report.txt?frames=${frames}&ms=${performance.now().toFixed(1)}` +
          `&size=${innerWidth}x${innerHeight}&focus=${document.hasFocus() ? 1 : 0}`)
        .catch(() => {});
  }, 1000);
})();
