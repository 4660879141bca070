# A 190 MB PDF of 400 pages, each an image of mostly incompressible data and a
# small content stream, for the big-file benchmark (written, never committed).
import os, zlib, sys
pages = 400
out = open(sys.argv[1], 'wb')
offsets = {}
def obj(n, body):
    offsets[n] = out.tell()
    out.write(b'%d 0 obj\n' % n + body + b'\nendobj\n')
out.write(b'%PDF-1.5\n%\xe2\xe3\xcf\xd3\n')
kids = []
n = 3
rnd = os.urandom(300*1024)
for p in range(pages):
    page, content, image = n, n+1, n+2
    n += 3
    kids.append(page)
    img = zlib.compress(rnd[:200*1024] + os.urandom(270*1024) , 1)
    obj(image, b'<< /Type /XObject /Subtype /Image /Width 400 /Height 400 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n' % len(img) + img + b'\nendstream')
    c = zlib.compress(b'q 200 0 0 200 50 50 cm /Im0 Do Q BT /F1 12 Tf 10 10 Td (Page %d) Tj ET' % p)
    obj(content, b'<< /Length %d /Filter /FlateDecode >>\nstream\n' % len(c) + c + b'\nendstream')
    obj(page, b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R /Resources << /XObject << /Im0 %d 0 R >> >> >>' % (content, image))
obj(2, b'<< /Type /Pages /Count %d /Kids [%s] >>' % (pages, b' '.join(b'%d 0 R' % k for k in kids)))
obj(1, b'<< /Type /Catalog /Pages 2 0 R >>')
x = out.tell()
out.write(b'xref\n0 %d\n0000000000 65535 f \n' % n)
for i in range(1, n):
    out.write(b'%010d 00000 n \n' % offsets[i])
out.write(b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (n, x))
