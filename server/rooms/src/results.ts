// Finishing order and rewards of a match.

export interface Finisher { key: string; seat: number; point: number; corrects: number }
export interface Placed<T extends Finisher> { player: T; place: number; coin: number; xp: number; outcome: 'win' | 'loss' | 'draw' }

/**
 * Orders players by points (higher first; equal points keep seat order). Players with equal
 * points share a place and split the coins of the places they fill, so a tie never pays more
 * than the prize table; the single best player wins, several sharing the top draw. A player
 * without a point wins no coins.
 */
export function finishingOrder<T extends Finisher>(players: T[], prize: number, shares: number[], xpPerCorrect: number): Placed<T>[] {
  const ordered = [...players].sort((a, b) => b.point - a.point || a.seat - b.seat);
  const out: Placed<T>[] = [];
  for (let i = 0; i < ordered.length;) {
    let j = i;
    while (j + 1 < ordered.length && ordered[j + 1].point === ordered[i].point) j++;
    let share = 0;
    for (let k = i; k <= j; k++) share += shares[k] ?? 0;
    share /= j - i + 1;
    for (let k = i; k <= j; k++) {
      const player = ordered[k];
      const coin = player.point > 0 ? Math.max(0, Math.floor(prize * share)) : 0;
      const outcome = i !== 0 ? 'loss' : j > i ? 'draw' : 'win';
      out.push({ player, place: i + 1, coin, xp: player.corrects * xpPerCorrect, outcome });
    }
    i = j + 1;
  }
  return out;
}
