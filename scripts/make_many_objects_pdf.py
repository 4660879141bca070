# A PDF of many small objects for the object-stream benchmarks (written, never
# committed): PAGES pages of LINKS link annotations each, every link pointing
# at another page. Pass the result through `qpdf --object-streams=generate`.
# Usage: make_many_objects_pdf.py OUT [PAGES] [LINKS]
import sys
out_name = sys.argv[1]
pages = int(sys.argv[2]) if len(sys.argv) > 2 else 400
links = int(sys.argv[3]) if len(sys.argv) > 3 else 160
out = open(out_name, 'wb')
offsets = {}
def obj(n, body):
    offsets[n] = out.tell()
    out.write(b'%d 0 obj\n' % n + body + b'\nendobj\n')
out.write(b'%PDF-1.5\n%\xe2\xe3\xcf\xd3\n')
font = 3
obj(font, b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>')
n = 4
page_numbers = [n + p * (links + 2) for p in range(pages)]
for p, page in enumerate(page_numbers):
    content = page + 1
    annots = list(range(page + 2, page + 2 + links))
    text = b'BT /F1 24 Tf 72 700 Td (Page %d) Tj ET' % (p + 1)
    obj(content, b'<< /Length %d >>\nstream\n' % len(text) + text + b'\nendstream')
    obj(page, b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R '
              b'/Resources << /Font << /F1 %d 0 R >> >> /Annots [%s] >>'
        % (content, font, b' '.join(b'%d 0 R' % a for a in annots)))
    for i, a in enumerate(annots):
        x, y = 20 + (i % 16) * 36, 40 + (i // 16) * 30
        target = page_numbers[(p + i + 1) % pages]
        obj(a, b'<< /Type /Annot /Subtype /Link /Rect [%d %d %d %d] /Border [0 0 0] '
               b'/Dest [%d 0 R /Fit] >>' % (x, y, x + 30, y + 20, target))
n = page_numbers[-1] + links + 2
obj(2, b'<< /Type /Pages /Count %d /Kids [%s] >>'
    % (pages, b' '.join(b'%d 0 R' % k for k in page_numbers)))
obj(1, b'<< /Type /Catalog /Pages 2 0 R >>')
x = out.tell()
out.write(b'xref\n0 %d\n0000000000 65535 f \n' % n)
for i in range(1, n):
    out.write(b'%010d 00000 n \n' % offsets[i])
out.write(b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (n, x))
