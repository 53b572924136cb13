"""Trains the doodle recognizer on tensor files written by `./tramzo doodle prep` and exports it
to ONNX for the game (OpenCV's DNN module loads it).

  /usr/bin/python3 tools/recognizer/train.py --train A.tzd B.tzd ... --out DIR [--val V.tzd]

Class order is that of the first training file (the data folder's order, which is the label
order); the other files are renumbered into it by class name. Writes DIR/model.onnx,
DIR/model.pt and DIR/train.json (settings, per-epoch loss, timings).

With --fold K --folds N --strokes DATA_DIR the drawings of fold K (doodles.fold_of) are left out
of training and scored at the end, plain copy only, into DIR/fold.tsv: one line per drawing,
"class<TAB>drawing<TAB>rank", rank = 0-based place of the true class among the scores; the
scores themselves go to DIR/fold-scores.npz (for an ensemble's fold). A run
stopped part way goes on from its last finished epoch with --resume. With --teacher A.pt ... the
network also learns the teachers' mean softened prediction for every record (distillation).
"""
import argparse
import json
import math
import os
import sys
import time

import numpy as np
import torch
from torch import nn

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import doodles  # noqa: E402
import export  # noqa: E402
import model as models  # noqa: E402


def set_seed(seed):
    np.random.seed(seed)
    torch.manual_seed(seed)
    torch.use_deterministic_algorithms(True)


def as_input(images_u8):
    """uint8 (N, 32, 32) to the game's float tensor layout (N, 32, 32, 1)."""
    return images_u8.float().unsqueeze(-1)


@torch.no_grad()
def scores_of(net, images, batch=2048):
    """`net`'s logits for uint8 images, (N, classes) float32."""
    net.eval()
    return torch.cat([net(as_input(images[i:i + batch])) for i in range(0, len(images), batch)]).numpy()


def evaluate(net, images, labels):
    """Top-1 and top-3 accuracy of `net` on uint8 images."""
    ranks = doodles.true_class_ranks(scores_of(net, images), labels.numpy())
    return float((ranks == 0).mean()), float((ranks < 3).mean())


def split_off(data, leave_out):
    """(kept, left out) records of `data` by a boolean mask."""
    def pick(m):
        return doodles.DoodleSet(data.class_names, data.images[m], data.labels[m], data.drawings[m],
                                 data.variants[m])
    return pick(~leave_out), pick(leave_out)


def drawing_mask(data, count, keys, test):
    """True for the first `count` records (those of the stroke folder's prep file) whose
    drawing's key_id passes `test`."""
    mask = np.zeros(len(data), dtype=bool)
    mask[:count] = [test(keys[c][d]) for c, d in zip(data.labels[:count], data.drawings[:count])]
    return mask


def load(paths, class_names=None):
    sets = [doodles.read_tensor_file(p) for p in paths]
    names = class_names or sets[0].class_names
    return doodles.merge(sets, names)


@torch.no_grad()
def teacher_targets(paths, images, temperature, batch=4096):
    """The teachers' mean class probabilities at `temperature` for every record, float16 (N, classes):
    an ensemble (the fold models, say) distilled into the network being trained."""
    teachers = []
    for path in paths:
        ckpt = torch.load(path)
        teacher = models.build(ckpt["arch"], len(ckpt["classes"]))
        teacher.load_state_dict(ckpt["state"])
        teachers.append(teacher.eval())
    out = None
    for i in range(0, len(images), batch):
        x = as_input(images[i:i + batch])
        p = sum(torch.softmax(t(x) / temperature, dim=1) for t in teachers) / len(teachers)
        if out is None:
            out = torch.empty((len(images), p.shape[1]), dtype=torch.float16)
        out[i:i + batch] = p.half()
    return out


def scheduler_state(sched):
    # The one-cycle schedule keeps its annealing function as a bound method; it is rebuilt by
    # the constructor, and pickling it would drag the whole scheduler in.
    return {k: v for k, v in sched.state_dict().items() if k != "anneal_func"}


def resumable(settings):
    """The settings a resumed run must share with the run that wrote the checkpoint (where it
    writes and on how many threads are not among them)."""
    return {k: v for k, v in settings.items() if k not in ("resume", "threads", "out")}


def train(args, defaults=None):
    set_seed(args.seed)
    torch.set_num_threads(args.threads)
    first = doodles.read_tensor_file(args.train[0])
    names = first.class_names
    data = doodles.merge([first] + [doodles.read_tensor_file(p) for p in args.train[1:]], names)
    val = load([args.val], names) if args.val else None
    scored = None
    if args.validate_on_train or args.fold is not None:
        # Drawings taken from the first file (the prep output of the stroke folder) and kept
        # unseen: a validation slice to settle settings on, or one cross-validation fold. The
        # hold-out is never among them.
        keys = doodles.key_ids(args.validate_on_train or args.strokes, names)
        if args.fold is not None:
            mask = drawing_mask(data, len(first), keys,
                                lambda k: doodles.fold_of(k, args.folds) == args.fold)
        else:
            mask = drawing_mask(data, len(first), keys, doodles.in_validation)
        data, out = split_off(data, mask)
        _, out = split_off(out, out.variants == 0)
        if args.fold is not None:
            scored = out
        else:
            val = out
        print(f"{len(out)} drawings taken out of training")
    images = torch.from_numpy(data.images)
    labels = torch.from_numpy(data.labels)
    print(f"training on {len(labels)} records, {len(names)} classes, "
          f"{len(set(zip(data.labels.tolist(), data.drawings.tolist())))} (class, drawing) pairs")

    soft = None
    if args.teacher:
        start_teacher = time.time()
        soft = teacher_targets(args.teacher, images, args.distill_temperature)
        print(f"teacher targets from {len(args.teacher)} models in {time.time() - start_teacher:.0f}s", flush=True)
    net = models.build(args.arch, len(names)).to(memory_format=torch.channels_last)
    params = sum(p.numel() for p in net.parameters())
    print(f"arch {args.arch}: {params} parameters, {models.macs(net)} multiply-adds")
    decay = [p for n, p in net.named_parameters() if p.ndim > 1]
    no_decay = [p for n, p in net.named_parameters() if p.ndim <= 1]
    opt = torch.optim.SGD([{"params": decay, "weight_decay": args.weight_decay},
                           {"params": no_decay, "weight_decay": 0.0}],
                          lr=args.lr, momentum=0.9, nesterov=True)
    per_epoch = int(round(len(labels) * args.epoch_fraction))
    steps_per_epoch = math.ceil(per_epoch / args.batch)
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=args.lr, epochs=args.epochs,
                                                steps_per_epoch=steps_per_epoch, pct_start=0.15)
    loss_fn = nn.CrossEntropyLoss(label_smoothing=args.label_smoothing)
    gen = torch.Generator().manual_seed(args.seed)
    log = []
    start = time.time()
    checkpoint_path = os.path.join(args.out, "checkpoint.pt")
    first_epoch = 0
    if args.resume and os.path.exists(checkpoint_path):
        ckpt = torch.load(checkpoint_path)
        # A setting added since the checkpoint was written counts as its default then.
        saved = {**(defaults or {}), **ckpt.get("settings", {})}
        if resumable(saved) != resumable(vars(args)):
            raise SystemExit(f"{checkpoint_path} was written by a run with other settings")
        net.load_state_dict(ckpt["state"])
        opt.load_state_dict(ckpt["optimizer"])
        sched.load_state_dict(ckpt["scheduler"])
        gen.set_state(ckpt["order_rng"])
        torch.set_rng_state(ckpt["rng"])
        log = ckpt["log"]
        first_epoch = ckpt["epoch"]
        start -= log[-1]["seconds"] if log else 0
        print(f"resuming after epoch {first_epoch}")
    for epoch in range(first_epoch, args.epochs):
        net.train()
        # With --epoch-fraction below 1 an epoch is a fresh random share of the records (of the
        # augmented copies, mostly), so the copies are still all seen over the run.
        order = torch.randperm(len(labels), generator=gen)[:per_epoch]
        total = 0.0
        for i in range(0, len(order), args.batch):
            idx = order[i:i + args.batch]
            x = as_input(images[idx]).contiguous(memory_format=torch.channels_last)
            scores = net(x)
            loss = loss_fn(scores, labels[idx])
            if soft is not None:
                # Hinton's distillation: the teachers' softened probabilities, scaled by T².
                t = args.distill_temperature
                kd = nn.functional.kl_div(torch.log_softmax(scores / t, dim=1), soft[idx].float(),
                                          reduction="batchmean") * t * t
                loss = (1 - args.distill_alpha) * loss + args.distill_alpha * kd
            opt.zero_grad(set_to_none=True)
            loss.backward()
            opt.step()
            sched.step()
            total += loss.item() * len(idx)
            step = i // args.batch + 1
            if step % 500 == 0:
                print(f"  epoch {epoch + 1} step {step}/{steps_per_epoch} "
                      f"loss {total / (i + len(idx)):.3f} {time.time() - start:.0f}s", flush=True)
        entry = {"epoch": epoch + 1, "loss": total / per_epoch,
                 "seconds": round(time.time() - start, 1)}
        if val is not None and ((epoch + 1) % args.val_every == 0 or epoch + 1 == args.epochs):
            entry["val_top1"], entry["val_top3"] = evaluate(
                net, torch.from_numpy(val.images), torch.from_numpy(val.labels))
        log.append(entry)
        print(json.dumps(entry), flush=True)
        # Everything a stopped run needs to go on exactly where it was, after every epoch.
        os.makedirs(args.out, exist_ok=True)
        torch.save({"arch": args.arch, "classes": names, "epoch": epoch + 1, "state": net.state_dict(),
                    "optimizer": opt.state_dict(), "scheduler": scheduler_state(sched),
                    "order_rng": gen.get_state(), "rng": torch.get_rng_state(), "log": log,
                    "settings": resumable(vars(args))}, checkpoint_path + ".tmp")
        os.replace(checkpoint_path + ".tmp", checkpoint_path)

    os.makedirs(args.out, exist_ok=True)
    net.eval()
    torch.save({"arch": args.arch, "classes": names, "state": net.state_dict()},
               os.path.join(args.out, "model.pt"))
    onnx_path = os.path.join(args.out, "model.onnx")
    export.export_onnx(net, onnx_path, names)
    probe = data.images[np.linspace(0, len(labels) - 1, 64).astype(int)].astype(np.float32)
    worst = export.check_with_opencv(net, onnx_path, probe[..., None])
    if worst > 1e-3:
        raise SystemExit(f"OpenCV's output differs from PyTorch's by {worst}")
    print(f"exported {onnx_path} ({os.path.getsize(onnx_path)} bytes); "
          f"OpenCV matches PyTorch within {worst:.2e}")
    if scored is not None:
        scores = scores_of(net, torch.from_numpy(scored.images))
        ranks = doodles.true_class_ranks(scores, scored.labels)
        doodles.write_fold_scores(os.path.join(args.out, "fold-scores.npz"), scored.labels, scored.drawings, scores)
        doodles.write_fold_ranks(os.path.join(args.out, "fold.tsv"), scored.labels, scored.drawings, ranks)
        print(f"fold {args.fold}: {len(scored)} drawings scored, top-1 {(ranks == 0).mean():.4f}, "
              f"top-3 {(ranks < 3).mean():.4f}")
    summary = {"settings": vars(args), "parameters": params, "multiply_adds": models.macs(net),
               "records": len(labels), "classes": len(names), "onnx_bytes": os.path.getsize(onnx_path),
               "opencv_max_abs_diff": worst, "epochs": log}
    with open(os.path.join(args.out, "train.json"), "w") as f:
        json.dump(summary, f, indent=1)


def main(argv=None):
    ap = argparse.ArgumentParser(description="Train and export the doodle recognizer.")
    ap.add_argument("--train", nargs="+", required=True, help="tensor files to train on")
    ap.add_argument("--val", help="tensor file to report accuracy on while training")
    ap.add_argument("--validate-on-train", metavar="DATA_DIR",
                    help="hold the validation slice of the training drawings out (needs the "
                         "stroke folder to look the drawings' key_ids up)")
    ap.add_argument("--val-every", type=int, default=5)
    ap.add_argument("--out", required=True)
    ap.add_argument("--arch", default="c3", choices=sorted(models.ARCHITECTURES))
    ap.add_argument("--epochs", type=int, default=20)
    ap.add_argument("--epoch-fraction", type=float, default=1.0,
                    help="share of the records one epoch goes through")
    ap.add_argument("--batch", type=int, default=256)
    ap.add_argument("--lr", type=float, default=0.1)
    ap.add_argument("--weight-decay", type=float, default=5e-4)
    ap.add_argument("--label-smoothing", type=float, default=0.1)
    ap.add_argument("--seed", type=int, default=20261222)
    ap.add_argument("--threads", type=int, default=min(12, os.cpu_count()))
    ap.add_argument("--folds", type=int, default=5)
    ap.add_argument("--fold", type=int, help="leave this cross-validation fold out and score it")
    ap.add_argument("--strokes", metavar="DATA_DIR", help="the stroke folder (for --fold)")
    ap.add_argument("--resume", action="store_true", help="go on from DIR/checkpoint.pt")
    ap.add_argument("--teacher", nargs="+", help="model.pt files whose mean prediction is distilled")
    ap.add_argument("--distill-alpha", type=float, default=0.5, help="weight of the teachers' loss")
    ap.add_argument("--distill-temperature", type=float, default=2.0)
    args = ap.parse_args(argv)
    if args.fold is not None and not (0 <= args.fold < args.folds and args.strokes):
        ap.error("--fold K needs 0 <= K < --folds and --strokes DATA_DIR")
    if args.fold is not None and args.validate_on_train:
        ap.error("--fold and --validate-on-train leave different drawings out; give one")
    train(args, {k: ap.get_default(k) for k in vars(args)})


if __name__ == "__main__":
    main()
