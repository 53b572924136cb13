"""Trains the doodle recognizer on tensor files written by `./tramzo doodle prep` and exports it
to ONNX for the game (OpenCV's DNN module loads it).

  /usr/bin/python3 tools/recognizer/train.py --train A.tzd B.tzd ... --out DIR [--val V.tzd]

Class order is that of the first training file (the data folder's order, which is the label
order); the other files are renumbered into it by class name. Writes DIR/model.onnx,
DIR/model.pt and DIR/train.json (settings, per-epoch loss, timings).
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
def evaluate(net, images, labels, batch=2048):
    """Top-1 and top-3 accuracy of `net` on uint8 images."""
    net.eval()
    top1 = top3 = 0
    for i in range(0, len(labels), batch):
        x = as_input(images[i:i + batch])
        y = labels[i:i + batch]
        best = net(x).topk(3, dim=1).indices
        top1 += (best[:, 0] == y).sum().item()
        top3 += (best == y[:, None]).any(dim=1).sum().item()
    return top1 / len(labels), top3 / len(labels)


def load(paths, class_names=None):
    sets = [doodles.read_tensor_file(p) for p in paths]
    names = class_names or sets[0].class_names
    return doodles.merge(sets, names)


def train(args):
    set_seed(args.seed)
    torch.set_num_threads(args.threads)
    first = doodles.read_tensor_file(args.train[0])
    names = first.class_names
    data = doodles.merge([first] + [doodles.read_tensor_file(p) for p in args.train[1:]], names)
    val = load([args.val], names) if args.val else None
    if args.validate_on_train:
        # Settle settings on a slice of the training drawings; the hold-out stays unseen. The
        # slice is taken from the first file, the prep output of the stroke folder.
        keys = doodles.key_ids(args.validate_on_train, names)
        is_val = np.zeros(len(data), dtype=bool)
        is_val[:len(first)] = [doodles.in_validation(keys[c][d])
                               for c, d in zip(data.labels[:len(first)], data.drawings[:len(first)])]
        pick = is_val & (data.variants == 0)
        val = doodles.DoodleSet(names, data.images[pick], data.labels[pick], data.drawings[pick],
                                data.variants[pick])
        keep = ~is_val
        data = doodles.DoodleSet(names, data.images[keep], data.labels[keep], data.drawings[keep],
                                 data.variants[keep])
        print(f"validation: {len(val)} drawings taken out of training")
    images = torch.from_numpy(data.images)
    labels = torch.from_numpy(data.labels)
    print(f"training on {len(labels)} records, {len(names)} classes, "
          f"{len(set(zip(data.labels.tolist(), data.drawings.tolist())))} (class, drawing) pairs")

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
    for epoch in range(args.epochs):
        net.train()
        # With --epoch-fraction below 1 an epoch is a fresh random share of the records (of the
        # augmented copies, mostly), so the copies are still all seen over the run.
        order = torch.randperm(len(labels), generator=gen)[:per_epoch]
        total = 0.0
        for i in range(0, len(order), args.batch):
            idx = order[i:i + args.batch]
            x = as_input(images[idx]).contiguous(memory_format=torch.channels_last)
            loss = loss_fn(net(x), labels[idx])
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
        # A usable model after every epoch, should a long run have to be cut short.
        os.makedirs(args.out, exist_ok=True)
        torch.save({"arch": args.arch, "classes": names, "epoch": epoch + 1,
                    "state": net.state_dict()}, os.path.join(args.out, "checkpoint.pt"))
        if val is not None and ((epoch + 1) % args.val_every == 0 or epoch + 1 == args.epochs):
            entry["val_top1"], entry["val_top3"] = evaluate(
                net, torch.from_numpy(val.images), torch.from_numpy(val.labels))
        log.append(entry)
        print(json.dumps(entry), flush=True)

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
    train(ap.parse_args(argv))


if __name__ == "__main__":
    main()
